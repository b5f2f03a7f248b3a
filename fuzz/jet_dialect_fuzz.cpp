// The statement dialect translation on arbitrary statement texts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/jet_dialect.h"

using namespace pos::data;

// Any SELECT ... INTO must name both its target and its source, must count as changing the schema,
// and must carry no negative row limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TranslatedStatement t = TranslateJet(text);
    if (t.kind == TranslatedStatement::Kind::SelectInto) {
        if (t.intoTarget.empty() || t.intoSource.empty() || !t.changesSchema)
            std::abort();
        if (t.intoLimit && *t.intoLimit < 0)
            std::abort();
    } else if (!t.editableTable.empty() && t.kind != TranslatedStatement::Kind::Query) {
        std::abort();
    }
    return 0;
}
