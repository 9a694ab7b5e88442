// brightmoor-pack encrypt|decrypt (--key KEY | --key-file FILE) --sign SIGN IN OUT
#include "PackTool.h"

int main(int argc, char** argv) {
    return pack::run(argc, argv);
}
