// The record text form and the record binary form, written to and read from
// a ZnMemBlob, and the tag-level reading operations the file readers share.
#pragma once

#include <cstdint>
#include <cstdio>

#include "qs_string/qs_string.h"
#include "unirecord/mem_blob.h"
#include "unirecord/uni_record.h"

// Appends the record's text form (binary clear) or binary form; 1, or 0 when
// memory ran out.
int WriteRecord(ZnMemBlob& blob, const ZnUniRecordBase* record, int binary);

// Fills an existing record from the blob, starting at start. A blob whose
// byte at start is 1 holds the binary form, anything else the text form.
//   0  nothing read: no record, no data, incomplete data, or the first tag is
//      not a record tag;
//   1  a record was read and nothing but blanks follows it;
//   2  a record was read and more data follows it;
//   3  text form only: text before the first '<' (ending in a stray '>') was
//      removed from the blob and nothing else was read.
// With consume set, the bytes of a record that was read leave the blob.
int ReadRecord(ZnMemBlob& blob, ZnUniRecordBase* record, std::uint32_t start, int consume);

// The next tag's text (between '<' and '>') from lineBuffer at position,
// refilling lineBuffer from file (when not null) with reads of at most 254
// bytes. 1 with tag set and position past the '>', or 0.
int ReadTag(std::FILE* file, qsString& tag, int& position, qsString& lineBuffer);

// out = the unescaped value of the attribute in the tag text, or "".
void GetAttribute(const char* tag, const char* name, qsString& out);

// Reads a record's body after its start tag (id and type come from
// startTag); 1 when the matching end tag was read, else 0.
int ReadRecordBody(std::FILE* file, ZnUniRecordBase* record, const char* startTag, int& position,
                   qsString& lineBuffer);
