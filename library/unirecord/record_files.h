// Record files read from disk: table files and name=value files.
#pragma once

#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

// The table file (record text forms grouped under table tags) or its older
// block form (first line "<ZnUniRecord"). The first table of a chain, or null
// when the file cannot be opened or holds nothing.
ZnUniTableBase* ReadTables(const char* path);

// One record per line key=value: id = key, value "name" = key, value "value"
// = the value (a surrounding pair of double quotes removed). The first record
// of a chain, or null. A share mode of -1 opens the file with fopen; on this
// platform every other share mode opens it with fopen as well, since files
// are not locked against other readers or writers here.
ZnUniRecordBase* ReadNameValueFile(const char* path, int shareMode);
