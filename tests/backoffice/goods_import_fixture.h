#pragma once

// A station with two articles, and an import as the goods page runs it: the
// file read, checked, and written only when the check allows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "backoffice/back_office_rows.h"
#include "backoffice/goods_export.h"
#include "backoffice/goods_import.h"
#include "data/bulk_statement.h"
#include "sheets/sheet_file.h"
#include "support/station_folder_fixture.h"

namespace pos {

using data::ColumnKind;

inline const DateTime kToday = DateTime::FromCivil(2026, 12, 13);

// Every row of both goods tables as text: the articles in stored order, the
// extra barcodes article by article in the order written (the order among
// articles means nothing); `withDates` adds the barcodes' dates.
inline std::vector<std::string> GoodsRows(data::Connection& goods, bool withDates = true) {
    std::vector<std::string> rows;
    data::BulkStatement articles(
        goods, "select GoodsID, Code, GdsName, Unit, Price, Price1 from Goods order by rowid");
    articles.ForEachRow({},
                        {ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text,
                         ColumnKind::Currency, ColumnKind::Currency},
                        [&](const std::vector<data::Value>& r) {
                            std::string row = "Goods";
                            for (const data::Value& v : r)
                                row += "|" + v.AsText();
                            rows.push_back(row);
                        });
    data::BulkStatement barcodes(
        goods, "select GoodsBarID, GoodsID, Type, Optime from GoodsIDList order by GoodsID, rowid");
    barcodes.ForEachRow(
        {}, {ColumnKind::Text, ColumnKind::Text, ColumnKind::Integer, ColumnKind::DateTime},
        [&](const std::vector<data::Value>& r) {
            rows.push_back("GoodsIDList|" + r[0].AsText() + "|" + r[1].AsText() + "|" +
                           r[2].AsText() + (withDates ? "|" + r[3].AsText() : ""));
        });
    return rows;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class GoodsImportTest : public ::testing::Test {
protected:
    GoodsImportTest() {
        // Two articles the shop has already, one with an extra barcode.
        test::ExecSql(Goods(),
                      "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) values "
                      "('A001', '6900000000011', '可口可乐', '瓶', 20000, 30000), "
                      "('A002', '6900000000028', '雪碧', '瓶', 20000, 30000)");
        test::ExecSql(Goods(),
                      "insert into GoodsIDList (GoodsBarID, GoodsID, Type, Optime) values "
                      "('6800000000029', 'A002', 0, '2026-01-05 00:00:00')");
    }
    data::Connection& Goods() { return folder.Goods(); }

    // What an import of the file says, and whether it wrote: the reader's
    // message, or the problem lines of the check; rows are written only when
    // the check is clean (or `validRowsOnly`).
    struct Outcome {
        std::vector<std::string> said;
        bool written = false;
        GoodsImportResult result;
        std::string unused;  // the check's 未使用的列 line
    };
    Outcome Import(const std::filesystem::path& file,
                   GoodsImportMode mode = GoodsImportMode::AddOrUpdate, bool validRowsOnly = false,
                   const std::string& sheetName = {}) {
        Outcome outcome;
        sheets::Sheet sheet;
        try {
            sheet = sheets::ReadSheetFile(file, {}, sheetName);
        } catch (const sheets::SheetError& e) {
            outcome.said.push_back(e.what());
            return outcome;
        }
        GoodsImportCheck check = CheckGoodsImport(sheet, Goods(), mode);
        outcome.said = check.ProblemLines();
        outcome.unused = check.UnusedColumnsLine();
        if (check.fileProblems.empty() && !check.valid.empty() &&
            (check.rejected.empty() || validRowsOnly)) {
            outcome.result = ApplyGoodsImport(check, Goods(), mode, kToday);
            outcome.written = !outcome.result.cancelled;
        }
        return outcome;
    }
    std::filesystem::path File(const std::string& name, const std::string& bytes) {
        std::filesystem::path file = folder.Dir() / name;
        WriteBytes(file, bytes);
        return file;
    }

    test::StationFolder folder;
};

}  // namespace pos
