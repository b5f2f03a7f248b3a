// The goods page's import and export of goods lists (CSV or Excel files).
#include <QPushButton>

#include "backoffice/goods_export.h"
#include "backoffice/ui/goods_import_dialog.h"
#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/sheet_file_chooser.h"
#include "platform/message_boxes.h"

namespace pos {

void GoodsPage::ImportGoodsFromFile() {
    // The scan would replace the goods file at its end and undo the import.
    if (finishInitialisationButton->isEnabled()) {
        boxes_.Inform("导入商品", "商品初始化还没有完成，完成后才能导入商品。");
        return;
    }
    const QString file = ChooseSheetToOpen(this, "导入商品");
    if (file.isEmpty())
        return;
    GoodsImportDialog dialog(goods_, boxes_, now_, this);
    if (!dialog.Run(file.toStdString()))
        return;
    // The goods found before may stand for rows the import changed or removed.
    maintenance_.CloseResults();
    ClearFields();
    changeButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

void GoodsPage::ExportGoodsToFile() {
    const ChosenSheetFile chosen = ChooseSheetToSaveWithEncoding(this, "导出商品", "商品.xlsx");
    const QString& file = chosen.file;
    if (file.isEmpty())
        return;
    try {
        const std::size_t written = ExportGoods(goods_, file.toStdString(), chosen.encoding);
        boxes_.Inform("导出商品", "已导出 " + std::to_string(written) + " 个商品到 " +
                                      file.toStdString() + "。");
    } catch (const sheets::SheetError& e) {
        boxes_.Error("错误", e.what());
    }
}

}  // namespace pos
