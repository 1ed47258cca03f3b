#pragma once
// A fresh database file in a temporary folder, made from the shipped schema
// with a rate table chosen by the test.

#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestDb {
public:
    // `ratesCsv`: lines "MM/DD/YYYY,LEAP,RATE" (no header needed); empty: no rates.
    explicit TestDb(const QString& ratesCsv = QString());
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    Database& db() { return *m_db; }
    // Counts rows of a table, optionally with a WHERE clause and parameters.
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Database> m_db;
};

// The two-rate table used by many tests: 01/01/1998 8%, 04/01/1998 7%.
QString ratesEightSeven();
