/*
 * Wraps an expat parser so a part's XmlHandler gets start tags, end tags and character data with
 * prefixes stripped. The static callbacks find their XmlReader through expat's user data and
 * forward each event to the handler. They turn any exception into a stored failure_ and a stopped
 * parser, since exceptions must not cross expat; Parse rethrows that failure once XML_Parse
 * returns an error. Feed takes chunks any number of times, then Finish ends the document once.
 */
#include "sheets/xml_reader.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <new>

#include "sheets/zip_archive.h"

namespace pos::sheets {
namespace {

// The name without its prefix. Expat's own namespace handling would join
// each name to its namespace's whole URI, which doubles the parsing time of a
// large sheet; the parts ReadXlsx reads never mix two vocabularies under one
// local name.
std::string_view LocalName(const char* name) {
    // Splits at the first colon: "x:row" gives "row", and "row" stays whole.
    const std::string_view whole(name);
    const std::size_t colon = whole.find(':');
    return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

}  // namespace

const char* FindAttribute(const char** attributes, std::string_view name) {
    // Attributes come in name/value pairs ended by a null name, and a null list means none. The
    // first pair whose local name matches wins, so "r:id" is found as "id".
    for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
        if (LocalName(a[0]) == name)
            return a[1];
    }
    return nullptr;
}

void XmlReader::Free::operator()(XML_ParserStruct* parser) const {
    XML_ParserFree(parser);
}

XmlReader::XmlReader(XmlHandler& handler, std::string part)
    : parser_(XML_ParserCreate(nullptr)), handler_(handler), part_(std::move(part)) {
    if (!parser_)
        throw std::bad_alloc();
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser_.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser_.get(), OnDoctype);
}

XmlReader::~XmlReader() = default;

void XmlReader::Fail(std::exception_ptr failure) {
    if (!failure_)
        failure_ = std::move(failure);
    // XML_FALSE makes the stop final, so the running XML_Parse returns an error and Parse rethrows
    // what is kept here; only the first failure is kept.
    XML_StopParser(parser_.get(), XML_FALSE);
}

void XmlReader::OnStart(void* data, const char* name, const char** attributes) {
    auto* self = static_cast<XmlReader*>(data);
    // Once a failure is kept, later callbacks do nothing, so the handler sees no event after the
    // one that threw.
    if (self->failure_)
        return;
    try {
        self->handler_.Start(LocalName(name), attributes);
    } catch (...) {
        self->Fail(std::current_exception());
    }
}

void XmlReader::OnEnd(void* data, const char* name) {
    auto* self = static_cast<XmlReader*>(data);
    if (self->failure_)
        return;
    try {
        self->handler_.End(LocalName(name));
    } catch (...) {
        self->Fail(std::current_exception());
    }
}

void XmlReader::OnText(void* data, const char* text, int length) {
    auto* self = static_cast<XmlReader*>(data);
    if (self->failure_)
        return;
    try {
        self->handler_.Text(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        self->Fail(std::current_exception());
    }
}

void XmlReader::OnDoctype(void* data, const char*, const char*, const char*, int) {
    auto* self = static_cast<XmlReader*>(data);
    try {
        // Throwing into Fail stops the parse at the start of any doctype.
        ThrowDamagedXlsx(self->part_ + ": a document type declaration");
    } catch (...) {
        self->Fail(std::current_exception());
    }
}

void XmlReader::Parse(const char* bytes, std::size_t size, bool last) {
    while (size > 0 || last) {
        // XML_Parse takes an int length, so a larger buffer goes in pieces of at most INT_MAX
        // bytes. Only the last piece of a last call is marked final.
        const std::size_t piece = std::min<std::size_t>(size, INT_MAX);
        const bool final = last && piece == size;
        if (XML_Parse(parser_.get(), bytes, static_cast<int>(piece), final) != XML_STATUS_OK) {
            // A stored failure comes out exactly as thrown, ahead of the generic damaged-file
            // message with expat's line and error text.
            if (failure_)
                std::rethrow_exception(failure_);
            ThrowDamagedXlsx(part_ + " line " +
                             std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ": " +
                             XML_ErrorString(XML_GetErrorCode(parser_.get())));
        }
        bytes += piece;
        size -= piece;
        // Finish passes size 0, which makes one final call and stops here; Feed with no bytes
        // makes no call at all.
        if (final)
            break;
    }
}

void XmlReader::Feed(std::string_view bytes) {
    Parse(bytes.data(), bytes.size(), false);
}

void XmlReader::Finish() {
    Parse(nullptr, 0, true);
}

}  // namespace pos::sheets
