#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace host::platform {

// A document that does not parse: the parser's message and the byte offset
// where it gave up.
class XmlError : public std::runtime_error {
public:
    XmlError(const std::string& message, std::ptrdiff_t offset);

    std::ptrdiff_t Offset() const { return mOffset; }

private:
    std::ptrdiff_t mOffset;
};

// Walks the elements of an XML document in document order, at any depth:
//   XmlReader reader(bytes);
//   while (reader.Next()) if (reader.Name() == "setting") ... reader.Attribute("version") ...
// The encoding is detected from the bytes (UTF-8 or UTF-16, with or without a
// byte order mark). Throws XmlError when the bytes do not parse.
class XmlReader {
public:
    explicit XmlReader(std::string_view bytes);

    // Moves to the next element; false after the last.
    bool Next();

    // The current element's name and the value of one of its attributes.
    std::string_view Name() const { return mNode.name(); }
    std::optional<std::string> Attribute(std::string_view name) const;

private:
    pugi::xml_document mDocument;
    pugi::xml_node mNode;  // none before the first element and after the last
    bool mStarted = false;
};

}  // namespace host::platform
