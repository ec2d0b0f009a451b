// A folder's entries as a chain of uni records.
#pragma once

class ZnUniRecordBase;

// Lists the folder `directory` into a new chain at `out` (null when the
// folder cannot be read or is empty), sorted naturally by name, ignoring
// case. Every sub-folder except "." and ".." gives a record with id = its
// name and values "path" (the directory argument) and "dir" = "1". Every
// file whose extension (at most 10 characters) is in `filter` gives a record
// with id = its name and values "path", "date" (the ctime text of its last
// write, without line end), "date_long" (that time in seconds since 1970),
// "date_pretty" (local short date and time) and "size" (bytes, as a whole
// number). `filter` lists extensions separated by ';' (case ignored); a
// null, empty or '*'-led filter takes every file. The caller owns the chain
// and ends it with ReleaseChain.
void ListDirectory(const char* filter, const char* directory, ZnUniRecordBase*& out);
