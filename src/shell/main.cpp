// tolven: the KiSS doll viewer.
#include "shell/app.h"

int main(int argc, char** argv) {
    return tolven::shell::tolven_main(argc, argv);
}
