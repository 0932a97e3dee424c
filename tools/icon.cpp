// Writes the program's icon, as the program paints it, to a PNG file of the given size.
#include "qt/AppIcon.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: palkeep_icon SIZE FILE.png\n");
        return 2;
    }
    return palkeep::qt::paintAppIcon(std::atoi(argv[1])).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
