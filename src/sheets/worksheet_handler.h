#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sheets/rich_text.h"
#include "sheets/sheet_builder.h"
#include "sheets/xml_reader.h"

namespace pos::sheets {

// Reads a worksheet's <sheetData> into a SheetBuilder: rows by their r= (or
// one after the last), cells by their column letters (or one after the last),
// each cell's value by its type.
class WorksheetHandler : public XmlHandler {
public:
    WorksheetHandler(SheetBuilder& builder, const std::vector<std::string>& sharedStrings,
                     const double& shareRead)
        : builder_(builder), sharedStrings_(sharedStrings), shareRead_(shareRead) {}

    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;

private:
    void StartRow(const char** attributes);
    void StartCell(const char** attributes);
    void Merge(const char** attributes);
    void EndCell();

    SheetBuilder& builder_;
    const std::vector<std::string>& sharedStrings_;
    const double& shareRead_;

    bool inSheetData_ = false;
    std::size_t lastRow_ = 0;
    bool inCell_ = false;
    bool hasFormula_ = false;
    std::size_t column_ = 0;
    std::size_t nextColumn_ = 0;
    std::string type_;
    std::string value_;
    bool inValue_ = false;
    bool inInline_ = false;
    RichText inline_;
};

}  // namespace pos::sheets
