/*
 * Locates a workbook's worksheets and shared strings inside the zip package by following its
 * relationship parts. The package relationships name the workbook part. The workbook's own
 * relationships map each r:id to a part, and the workbook XML lists the sheets with their shown
 * names and r:ids. FindXlsxParts joins the two lists in workbook order, keeping worksheet
 * relationships only. Each part is parsed whole through a small XmlHandler that collects
 * attributes, and ResolvePartName turns targets into entry names.
 */
#include "sheets/xlsx_parts.h"

#include <optional>
#include <vector>

#include "sheets/sheet.h"
#include "sheets/xml_reader.h"

namespace pos::sheets {
namespace {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Reads a whole (small) part through a handler.
void ParsePart(const ZipArchive& archive, const std::string& name, XmlHandler& handler) {
    XmlReader reader(handler, name);
    archive.Stream(name, [&](std::string_view bytes) { reader.Feed(bytes); });
    reader.Finish();
}

class RelationshipsHandler : public XmlHandler {
public:
    void Start(std::string_view name, const char** attributes) override {
        if (name != "Relationship")
            return;
        const char* mode = FindAttribute(attributes, "TargetMode");
        // External targets point outside the package and cannot be zip entries, so they are not
        // kept.
        if (mode != nullptr && std::string_view(mode) == "External")
            return;
        const char* id = FindAttribute(attributes, "Id");
        const char* type = FindAttribute(attributes, "Type");
        const char* target = FindAttribute(attributes, "Target");
        if (id != nullptr && type != nullptr && target != nullptr)
            relationships.push_back({id, type, target});
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

    std::vector<Relationship> relationships;
};

class WorkbookHandler : public XmlHandler {
public:
    void Start(std::string_view name, const char** attributes) override {
        if (name != "sheet")
            return;
        // r:id; its local name "id" is unlike sheetId's.
        const char* id = FindAttribute(attributes, "id");
        const char* shown = FindAttribute(attributes, "name");
        // Missing attributes are kept as "" rather than dropping the sheet; matching by id happens
        // later in FindXlsxParts.
        sheets.push_back({shown == nullptr ? "" : shown, id == nullptr ? "" : id});
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

    struct Listed {
        std::string name;
        std::string id;
    };
    std::vector<Listed> sheets;
};

std::optional<std::vector<Relationship>> ReadRelationships(const ZipArchive& archive,
                                                           const std::string& name) {
    // nullopt, unlike an empty list, tells FindXlsxParts the part is absent, so it can fall back
    // to the usual names.
    if (!archive.EntrySize(name))
        return std::nullopt;
    RelationshipsHandler handler;
    ParsePart(archive, name, handler);
    return std::move(handler.relationships);
}

const Relationship* FindByType(const std::vector<Relationship>& relationships,
                               std::string_view typeEnd) {
    for (const Relationship& r : relationships) {
        // Relationship types are full URIs; matching only their end ("/worksheet",
        // "/sharedStrings") accepts any prefix, and the first match wins.
        if (EndsWith(r.type, typeEnd))
            return &r;
    }
    return nullptr;
}

std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // "xl/workbook.xml" gives "xl/"; a name without a slash gives "", the package root.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

std::string ResolvePartName(const std::string& folder, const std::string& target) {
    const std::string joined =
        !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The loop runs while start <= size so that the segment after the last slash is taken too; it
    // ends once start passes size.
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        // From folder "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
        // "../media/a.png" gives "media/a.png"; a ".." at the root is dropped rather than climbing
        // out.
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string name;
    for (const std::string& s : segments)
        name += (name.empty() ? "" : "/") + s;
    return name;
}

XlsxParts FindXlsxParts(const ZipArchive& archive) {
    std::string workbook = "xl/workbook.xml";
    if (const auto package = ReadRelationships(archive, "_rels/.rels")) {
        if (const Relationship* document = FindByType(*package, "/officeDocument"))
            workbook = ResolvePartName("", document->target);
    }
    const std::string folder = FolderOf(workbook);
    const auto relationships =
        ReadRelationships(archive, folder + "_rels/" + workbook.substr(folder.size()) + ".rels");
    if (!relationships)
        return {{{"Sheet1", "xl/worksheets/sheet1.xml"}}, "xl/sharedStrings.xml"};

    if (!archive.EntrySize(workbook))
        ThrowDamagedXlsx("no workbook " + workbook);
    WorkbookHandler sheets;
    ParsePart(archive, workbook, sheets);

    XlsxParts parts;
    if (const Relationship* strings = FindByType(*relationships, "/sharedStrings"))
        parts.sharedStrings = ResolvePartName(folder, strings->target);
    for (const WorkbookHandler::Listed& sheet : sheets.sheets) {
        for (const Relationship& r : *relationships) {
            // Sheets whose r:id has no worksheet relationship, such as chart sheets, are skipped;
            // the first matching relationship is used.
            if (r.id == sheet.id && EndsWith(r.type, "/worksheet")) {
                parts.worksheets.push_back({sheet.name, ResolvePartName(folder, r.target)});
                break;
            }
        }
    }
    if (!parts.worksheets.empty())
        return parts;
    throw SheetError("这个 .xlsx 文件里没有工作表（可能只有图表），没有可读的内容。");
}

}  // namespace pos::sheets
