// pos-goods: the goods file of a station folder in and out of spreadsheets,
// for scripts. See Usage() for the commands.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "backoffice/goods_export.h"
#include "backoffice/goods_import.h"
#include "data/connection.h"
#include "data/ini_file.h"
#include "data/schema.h"
#include "sheets/sheet_file.h"
#include "store/store_settings.h"
#include "store/till_store_tables.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: pos-goods import FILE DIR [--replace] [--valid-rows-only]\n"
    "       pos-goods export DIR FILE\n"
    "\n"
    "  import   reads the goods list FILE (.csv or .xlsx) into the goods file of the\n"
    "           station folder DIR. The first row names the columns: 商品编码/GoodsID,\n"
    "           条码/Code, 品名规格/GdsName, 单位/Unit, 进价/Price, 售价/Price1, and any\n"
    "           number of further barcode columns 条码1, 条码2 … (Barcode1 …).\n"
    "           Articles are added, or updated by goods id. Every row is checked\n"
    "           first; each rejected row is printed with its line and the reason,\n"
    "           and nothing is written while any row is rejected.\n"
    "    --replace          the file becomes the whole goods file\n"
    "    --valid-rows-only  import the rows that passed and leave out the others\n"
    "  export   writes the whole goods file of DIR, with its extra barcodes, to\n"
    "           FILE: .xlsx for an Excel workbook, anything else for CSV (UTF-8).\n"
    "  --help   shows this text\n"
    "\n"
    "Exit status: 0 done; 1 nothing imported or the files could not be used;\n"
    "2 the command line was wrong.\n";

int UsageError(const std::string& message) {
    std::cerr << "pos-goods: " << message << "\n(pos-goods --help shows the commands)\n";
    return 2;
}

struct Command {
    std::string verb;
    std::vector<std::string> operands;
    bool replace = false;
    bool validRowsOnly = false;
};

// The goods file of the folder; a folder without one is no station.
bool OpenGoods(pos::data::Connection& goods, const fs::path& dir) {
    try {
        goods.Open(pos::data::kGoodsConnectionString, dir);
        goods.Configure();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "pos-goods: " << e.what() << "\n";
        return false;
    }
}

int Import(const Command& c) {
    const fs::path file = c.operands[0];
    pos::data::Connection goods;
    if (!OpenGoods(goods, c.operands[1]))
        return 1;
    // A till of a store: the import goes up to the store, as an import at the
    // goods page does.
    const pos::store::StoreSetting store =
        pos::store::ReadStoreSetting(pos::IniFile(pos::FindSettingsFile(c.operands[1])));
    try {
        if (store.kind == pos::store::StoreSetting::Kind::Configured)
            pos::store::RecordGoodsChangesForStore(goods);
    } catch (const std::exception& e) {
        std::cerr << "pos-goods: " << e.what() << "\n";
        return 1;
    }
    const pos::GoodsImportMode mode =
        c.replace ? pos::GoodsImportMode::Replace : pos::GoodsImportMode::AddOrUpdate;
    pos::sheets::Sheet sheet;
    try {
        sheet = pos::sheets::ReadSheetFile(file);
    } catch (const pos::sheets::SheetError& e) {
        std::cerr << "pos-goods: " << file.string() << ": " << e.what() << "\n";
        return 1;
    }
    const pos::GoodsImportCheck check = pos::CheckGoodsImport(sheet, goods, mode);
    for (const std::string& line : check.ProblemLines())
        std::cout << file.string() << ": " << line << "\n";
    if (!check.fileProblems.empty() || check.valid.empty()) {
        std::cerr << "pos-goods: nothing imported\n";
        return 1;
    }
    if (!check.rejected.empty() && !c.validRowsOnly) {
        std::cerr << "pos-goods: nothing imported: " << check.rejected.size()
                  << " rows were rejected (--valid-rows-only imports the other "
                  << check.valid.size() << ")\n";
        return 1;
    }
    const pos::GoodsImportResult result =
        pos::ApplyGoodsImport(check, goods, mode, pos::DateTime::Now());
    std::cout << "imported " << (result.added + result.updated) << " goods: " << result.added
              << " added, " << result.updated << " updated";
    if (!check.rejected.empty())
        std::cout << ", " << check.rejected.size() << " rows left out";
    std::cout << "\n";
    return 0;
}

int Export(const Command& c) {
    pos::data::Connection goods;
    if (!OpenGoods(goods, c.operands[0]))
        return 1;
    try {
        const std::size_t written = pos::ExportGoods(goods, c.operands[1]);
        std::cout << "exported " << written << " goods to " << c.operands[1] << "\n";
        return 0;
    } catch (const pos::sheets::SheetError& e) {
        std::cerr << "pos-goods: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Command c;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--replace") {
            c.replace = true;
        } else if (arg == "--valid-rows-only") {
            c.validRowsOnly = true;
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return UsageError("unknown option " + arg);
        } else if (c.verb.empty()) {
            c.verb = arg;
        } else {
            c.operands.push_back(arg);
        }
    }
    if (c.verb.empty())
        return UsageError("no command given");
    if (c.verb != "import" && c.verb != "export")
        return UsageError("unknown command " + c.verb);
    if (c.operands.size() != 2)
        return UsageError(c.verb + " takes two operands, " +
                          (c.verb == "import" ? "FILE DIR" : "DIR FILE"));
    if (c.verb == "export" && (c.replace || c.validRowsOnly))
        return UsageError("--replace and --valid-rows-only belong to import");
    try {
        return c.verb == "import" ? Import(c) : Export(c);
    } catch (const std::exception& e) {
        // The import is one transaction: a failure leaves the goods file as it was.
        std::cerr << "pos-goods: " << e.what() << "\nthe goods file was not changed\n";
        return 1;
    }
}
