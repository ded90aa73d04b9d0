#pragma once

#include <string>
#include <string_view>

namespace host::gamepack {

// Compiles a schema in the sproto schema language to the binary form that
// sproto.core's newproto loads:
//   # a comment to the end of the line
//   .Person {                         a type; types nest, and are then named Person.Phone
//       name 0 : string               field tag : type, with the built-in types integer,
//       id 1 : integer                boolean, string, binary and double
//       height 2 : integer(2)         a decimal: the value times 10^2 travels as an integer
//       .Phone { number 0 : string }
//       phones 3 : *Phone             an array
//   }
//   .Book { people 0 : *Person(id) }  a map of Person by its field id
//   login 1 {                         a protocol and its tag
//       request Person                a type by name, or one of its own: response { ok 0 : boolean }
//       response nil                  a response without content
//   }
// A type name resolves from the innermost type outwards. Mistakes (syntax,
// duplicate names or tags, unknown types, keys that are no integer, string
// or boolean field of the element type) throw std::runtime_error
// "name:line: reason".
std::string CompileSprotoSchema(std::string_view text, const std::string& name);

}  // namespace host::gamepack
