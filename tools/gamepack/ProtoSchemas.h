#pragma once

#include <string>

#include "ContentTree.h"

namespace host::gamepack {

// Compiles a .proto file of the content into what scripts give pb.load: the
// serialized FileDescriptorSet of the file and of everything it imports,
// imports first, without source information. Imports are found from the
// content's root. A file that does not compile throws std::runtime_error
// with "file:line:column: message" for each error, separated by "; ".
class ProtoSchemas {
public:
    static std::string Compile(const ContentTree::File& file);
    // The asset name of the compiled schema: "proto/game.proto" gives "proto/game.pb".
    static std::string AssetName(const std::string& name);
};

}  // namespace host::gamepack
