// Stands for the start-up of a program that reads the connection settings: opens the
// attendance database from GetConnectionString() in a process of its own (as the back
// office does) and prints the first column of the first row of the query it is given.

#include "shared/db/Database.h"
#include "shared/settings/ConnectionSettings.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: connconfig_startup_probe QUERY\n";
        return 2;
    }
    try {
        auto conn = att::db::Connection::open(att::settings::GetConnectionString());
        std::cout << conn->scalar(QString::fromUtf8(argv[1])).toString().toStdString();
        return 0;
    } catch (const att::db::DbError& e) {
        std::cerr << e.text().toStdString();
        return 1;
    }
}
