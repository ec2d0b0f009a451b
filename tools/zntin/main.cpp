/*
 * Passes the arguments after the program name to RunZntin and exits with its status.
 */
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return zntin::RunZntin(arguments);
}
