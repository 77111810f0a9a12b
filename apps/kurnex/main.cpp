#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui.h"
#include "runner/kurnex.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto ui = kurno::CreateUiService();
  return kurno::ExecutaKurnex(args, *ui, kurno::RealClock());
}
