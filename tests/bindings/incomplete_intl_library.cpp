// A gettext library that lacks "dgettext". The C library, which every
// library depends on, has one: a lookup that searched the dependencies too
// would wrongly find it.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT char* bindtextdomain(const char*, const char* folder) { return const_cast<char*>(folder); }
EXPORT char* textdomain(const char* domain) { return const_cast<char*>(domain); }
EXPORT char* gettext(const char* text) { return const_cast<char*>(text); }
