// Another program on an SQLite file, for tests: `att_test_sqlite_hold FILE` opens the file
// through SQLite itself, takes its write lock (BEGIN IMMEDIATE), writes "held" on standard
// output, and keeps the lock until its standard input ends (or gives a line); then it
// rolls back and ends. Exit status 1 with the reason on standard error when it cannot.

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: att_test_sqlite_hold FILE\n");
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], db ? sqlite3_errmsg(db) : "no memory");
        return 1;
    }
    // A lock that another connection gives back soon is waited for.
    sqlite3_busy_timeout(db, 30000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot take the write lock: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) == nullptr && !std::feof(stdin) && !std::ferror(stdin)) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
