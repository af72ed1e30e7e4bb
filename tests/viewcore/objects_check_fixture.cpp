// An object file with dynamic initialisation, for the test of the objects check itself: the
// check must name this file.
#include <string>

std::string g_ObjectsCheckFixtureName = std::string("fixture") + "!";
