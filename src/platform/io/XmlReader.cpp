#include "platform/io/XmlReader.h"

namespace host::platform {
namespace {

pugi::xml_node FirstElement(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

}  // namespace

XmlError::XmlError(const std::string& message, std::ptrdiff_t offset)
    : std::runtime_error("XML error at byte " + std::to_string(offset) + ": " + message), mOffset(offset) {}

XmlReader::XmlReader(std::string_view bytes) {
    const auto result = mDocument.load_buffer(bytes.data(), bytes.size());
    if (!result) throw XmlError(result.description(), result.offset);
}

bool XmlReader::Next() {
    if (!mStarted) {
        mStarted = true;
        mNode = FirstElement(mDocument.first_child());
        return bool(mNode);
    }
    if (!mNode) return false;
    if (auto child = FirstElement(mNode.first_child())) {
        mNode = child;
        return true;
    }
    for (auto node = mNode; node && node != mDocument; node = node.parent()) {
        if (auto sibling = FirstElement(node.next_sibling())) {
            mNode = sibling;
            return true;
        }
    }
    mNode = {};
    return false;
}

std::optional<std::string> XmlReader::Attribute(std::string_view name) const {
    const auto attribute = mNode.attribute(std::string(name).c_str());
    if (!attribute) return std::nullopt;
    return attribute.value();
}

}  // namespace host::platform
