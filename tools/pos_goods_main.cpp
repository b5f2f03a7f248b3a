// pos-goods: the goods file of a station folder in and out of spreadsheets,
// for scripts. See Usage() for the commands.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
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

// Printed by --help or -h, which exit 0 before any other argument is checked; the exit codes it
// lists are those that main, Import and Export return.
constexpr const char* kUsage =
    "用法：pos-goods import 文件 目录 [--replace] [--valid-rows-only] [--sheet 工作表]\n"
    "      pos-goods export 目录 文件 [--encoding gbk|utf-8]\n"
    "\n"
    "  import   把商品表“文件”（.csv 或 .xlsx）导入收银机目录“目录”的商品文件。\n"
    "           表头（可在前几行，上面可以有标题行）写明各列：商品编码、条码（商品条码）、\n"
    "           品名规格（商品名称）、单位、进价（进货价）、售价（零售价），以及任意多个\n"
    "           附加条码列 条码1、条码2 …（也可以是一个合并的“附加条码”表头）。\n"
    "           按商品编码添加或更新商品；更新只改文件里有的列，文件里没有的列保持原样。\n"
    "           先检查每一行，逐行列出有问题的行和原因；有问题的行时什么都不写入。\n"
    "           用不上的列在写入之前列出（“未使用的列：…”）。\n"
    "    --replace          用文件中的商品替换全部商品\n"
    "    --valid-rows-only  只导入没有问题的行，其余的行不导入\n"
    "    --sheet 工作表     读 .xlsx 文件里这个名字的工作表（默认第一个）\n"
    "  export   把“目录”的全部商品连同附加条码写到“文件”：.xlsx 为 Excel 工作簿，\n"
    "           其他为 CSV。\n"
    "    --encoding gbk     CSV 用 GBK 编码（Excel/WPS 直接打开）；GBK 写不下的商品\n"
    "                       会被指出，不写文件\n"
    "    --encoding utf-8   CSV 用带 BOM 的 UTF-8 编码（默认）\n"
    "  --help   显示这段说明\n"
    "\n"
    "退出码：0 完成；1 没有导入任何商品，或文件不能使用；2 命令行有错。\n";

// Every command-line error ends here with exit code 2.
int UsageError(const std::string& message) {
    std::cerr << "pos-goods：" << message << "\n（pos-goods --help 显示用法）\n";
    return 2;
}

// The first argument not starting with "-" becomes the verb and the rest are operands in order;
// sheet and encoding are optional so that main can tell a flag that was given from one that was
// not.
struct Command {
    std::string verb;
    std::vector<std::string> operands;
    bool replace = false;
    bool validRowsOnly = false;
    std::optional<std::string> sheet;
    std::optional<pos::sheets::CsvEncoding> encoding;
};

// The goods file of the folder; a folder without one is no station.
bool OpenGoods(pos::data::Connection& goods, const fs::path& dir) {
    // Any exception from opening or configuring is printed and becomes false, which the callers
    // turn into exit code 1.
    try {
        goods.Open(pos::data::kGoodsConnectionString, dir);
        goods.Configure();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "pos-goods：" << e.what() << "\n";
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
    // Only a configured store setting records goods changes for the store; this happens before the
    // sheet is read, and a failure ends with exit 1.
    try {
        if (store.kind == pos::store::StoreSetting::Kind::Configured)
            pos::store::RecordGoodsChangesForStore(goods);
    } catch (const std::exception& e) {
        std::cerr << "pos-goods：" << e.what() << "\n";
        return 1;
    }
    const pos::GoodsImportMode mode =
        c.replace ? pos::GoodsImportMode::Replace : pos::GoodsImportMode::AddOrUpdate;
    pos::sheets::Sheet sheet;
    try {
        // Without --sheet an empty sheet name is passed; only SheetError is caught here, other
        // exceptions reach main.
        sheet = pos::sheets::ReadSheetFile(file, {}, c.sheet.value_or(""));
    } catch (const pos::sheets::SheetError& e) {
        std::cerr << "pos-goods：" << file.string() << "：" << e.what() << "\n";
        return 1;
    }
    // The same check that lists the problems is later handed to ApplyGoodsImport, so what is
    // written is its valid rows.
    const pos::GoodsImportCheck check = pos::CheckGoodsImport(sheet, goods, mode);
    // Before anything is written, so a column taken for another is seen in time.
    if (!check.unusedColumns.empty())
        std::cout << file.string() << "：" << check.UnusedColumnsLine() << "\n";
    for (const std::string& line : check.ProblemLines())
        std::cout << file.string() << "：" << line << "\n";
    // A file-level problem, or no valid row at all, stops the import even with --valid-rows-only.
    if (!check.fileProblems.empty() || check.valid.empty()) {
        std::cerr << "pos-goods：没有导入任何商品\n";
        return 1;
    }
    // With 10 rows of which 2 are rejected, this refuses and says the other 8 could be imported
    // with --valid-rows-only.
    if (!check.rejected.empty() && !c.validRowsOnly) {
        std::cerr << "pos-goods：没有导入任何商品：" << check.rejected.size()
                  << " 行有问题（加 --valid-rows-only 可只导入其余的 " << check.valid.size()
                  << " 行）\n";
        return 1;
    }
    const pos::GoodsImportResult result =
        pos::ApplyGoodsImport(check, goods, mode, pos::DateTime::Now());
    // The count is added plus updated goods; rejected rows are only mentioned.
    std::cout << "成功导入 " << (result.added + result.updated) << " 个商品：新增 " << result.added
              << " 个，更新 " << result.updated << " 个";
    if (!check.rejected.empty())
        std::cout << "；有问题的 " << check.rejected.size() << " 行没有导入";
    std::cout << "\n";
    return 0;
}

// Operands are folder then file; without --encoding a CSV is written as UTF-8, and exceptions
// other than SheetError go up to main.
int Export(const Command& c) {
    pos::data::Connection goods;
    if (!OpenGoods(goods, c.operands[0]))
        return 1;
    try {
        const std::size_t written = pos::ExportGoods(
            goods, c.operands[1], c.encoding.value_or(pos::sheets::CsvEncoding::Utf8));
        std::cout << "已导出 " << written << " 个商品到 " << c.operands[1] << "\n";
        return 0;
    } catch (const pos::sheets::SheetError& e) {
        std::cerr << "pos-goods：" << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Command c;
    // Options may come before, between or after the words; only the first non-option word is the
    // verb.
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
        } else if (arg == "--sheet" || arg == "--encoding") {
            // --sheet and --encoding take the next argument as their value, so i moves past it.
            if (i + 1 >= argc)
                return UsageError(arg + " 后面缺少值");
            const std::string value = argv[++i];
            if (arg == "--sheet") {
                c.sheet = value;
            } else if (value == "gbk" || value == "GBK") {
                c.encoding = pos::sheets::CsvEncoding::Gbk;
            } else if (value == "utf-8" || value == "UTF-8" || value == "utf8") {
                c.encoding = pos::sheets::CsvEncoding::Utf8;
            } else {
                return UsageError("--encoding 只能是 gbk 或 utf-8，不能是 " + value);
            }
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return UsageError("不认识的选项 " + arg);
        } else if (c.verb.empty()) {
            c.verb = arg;
        } else {
            c.operands.push_back(arg);
        }
    }
    // The checks run in this order, and the first that fails decides the message: verb, operand
    // count, then options that do not fit the verb or the file type.
    if (c.verb.empty())
        return UsageError("没有给出命令（import 或 export）");
    if (c.verb != "import" && c.verb != "export")
        return UsageError("不认识的命令 " + c.verb);
    if (c.operands.size() != 2)
        return UsageError(c.verb + " 需要两个参数：" +
                          (c.verb == "import" ? "文件 目录" : "目录 文件"));
    if (c.verb == "export" && (c.replace || c.validRowsOnly || c.sheet))
        return UsageError("--replace、--valid-rows-only 和 --sheet 只用于 import");
    // For import the file is the first operand.
    if (c.verb == "import" && c.sheet && !pos::sheets::IsXlsxFile(c.operands[0]))
        return UsageError("--sheet 只用于 .xlsx 文件，CSV 文件只有一个表");
    if (c.verb == "import" && c.encoding)
        return UsageError("--encoding 只用于 export（导入时自动识别 UTF-8 和 GBK）");
    // For export the file is the second operand; an .xlsx target takes no encoding.
    if (c.verb == "export" && c.encoding && pos::sheets::IsXlsxFile(c.operands[1]))
        return UsageError("--encoding 只用于 CSV 文件，.xlsx 文件没有编码可选");
    // Anything not handled inside Import or Export ends here with exit 1.
    try {
        return c.verb == "import" ? Import(c) : Export(c);
    } catch (const std::exception& e) {
        // The import is one transaction: a failure leaves the goods file as it was.
        std::cerr << "pos-goods：" << e.what() << "\n商品文件没有改变\n";
        return 1;
    }
}
