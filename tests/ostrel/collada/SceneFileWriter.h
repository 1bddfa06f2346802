#pragma once
// Scene files for the tests, written by the project's own writer (tools/tessim_data/scene_file.py).
#include "TestSupport.h"
#include <cstdlib>
#include <fstream>
#include <string>

namespace scene_file_test
{
// Runs `body` (Python, with SceneFile, ImageWriter and struct imported, the test folder as working
// folder); the script writes its files itself.
inline bool runWriter(const tessim_test::TempDir& dir, const std::string& body)
{
    const std::string path = dir.file("write_scene.py");
    {
        std::ofstream out(path);
        out << "import os, struct, sys\nsys.path.insert(0, '" << TESSIM_SOURCE_DIR << "/tools')\n"
            << "from tessim_data.scene_file import SceneFile, NONE\nfrom tessim_data.bres import "
               "ImageWriter\n"
            << "os.chdir('" << dir.path() << "')\n"
            << "def save(name, data):\n    open(name, 'wb').write(data)\n"
            << body;
    }
    return std::system((tessim_test::pythonCommand() + " '" + path + "'").c_str()) == 0;
}

// The scene file of every kind (tools/tessim_data/scene_all_kinds.py) with its textures as single-colour
// PNG files made by ImageMagick, in `dir`.
inline bool writeAllKinds(const tessim_test::TempDir& dir)
{
    return runWriter(dir, R"(
from tessim_data import scene_all_kinds as k
for stem, colour in k.IMAGES:
    if os.system('convert -size 4x4 xc:%s %s.png' % (colour, stem)) != 0:
        sys.exit(1)
k.write('.')
)");
}
} // namespace scene_file_test
