#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace pos::sheets {

// What a streaming XML reader reports. Names are local names: any prefix a
// writer chose (x:row, r:id) is dropped.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // attributes: name, value, name, value, ..., nullptr (local names too).
    virtual void Start(std::string_view name, const char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;
};

// The value of the attribute with this local name, or nothing.
const char* FindAttribute(const char** attributes, std::string_view name);

// An expat parser fed piece by piece. A document type declaration is refused
// (no part of an .xlsx has one, and entities are how XML bombs work).
// Malformed XML is a SheetError saying the .xlsx is damaged; whatever the
// handler throws comes out of Feed as it was.
class XmlReader {
public:
    XmlReader(XmlHandler& handler, std::string part);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    void Feed(std::string_view bytes);
    void Finish();

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);
    static void OnDoctype(void* self, const char*, const char*, const char*, int);
    void Parse(const char* bytes, std::size_t size, bool last);
    void Fail(std::exception_ptr failure);

    struct Free {
        void operator()(XML_ParserStruct* parser) const;
    };
    std::unique_ptr<XML_ParserStruct, Free> parser_;
    XmlHandler& handler_;
    std::string part_;
    // What a callback threw: it may not unwind through expat.
    std::exception_ptr failure_;
};

}  // namespace pos::sheets
