// A program outside the tree that uses the installed dialogs' library: it
// lists two names that differ only in case and prints how many are listed.
#include <cstdio>

#include "sys/mdb/mdb_listed_names.h"

int main() {
    MDB_LISTED_NAMES listed;
    listed.insert_new(QStringLiteral("top.v"));
    listed.insert_new(QStringLiteral("TOP.V"));
    std::printf("listed: %zu\n", listed.size());
    return 0;
}
