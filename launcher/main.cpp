// quillbase: starts a session of the five programs (see launcher/README-section.md).
#include "launcher/launcher.h"

int main(int argc, char** argv) {
    return qb::launcher::run_launcher(argc, argv);
}
