#include "platform/entry.h"

namespace kurno {

// The arguments arrive as the bytes the caller gave, UTF-8 in practice.
std::vector<std::string> StartProgram(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace kurno
