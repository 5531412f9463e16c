#include "corvane_cmdline/ProgramModules.h"

#include "qxcommon/QXModule.h"

namespace CorvaneModules {

void* Open(const char* fileName, std::string& error) {
    // Beside this library: the program's libraries lie together.
    return QXCommonNS::openModule(fileName, reinterpret_cast<const void*>(&Open), error);
}

void* Entry(void* module, const char* name, std::string& error) { return QXCommonNS::moduleEntry(module, name, error); }

} // namespace CorvaneModules
