#pragma once

// The committed solution of a level as input-script lines, its frames moved
// to start at `start`; `last` receives the moved frame of the last key line
// (-1 when there is none).
#include <fstream>
#include <sstream>
#include <string>

inline std::string shiftedSolution(int level, int start, int& last) {
    std::ifstream in(std::string(MURK_CONTENT_DIR_DEFAULT) + "/solutions/" + std::to_string(level) + ".input");
    std::string line, out;
    last = -1;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int frame = 0;
        std::string action, key;
        if (!(words >> frame >> action >> key)) continue;
        last = start + frame;
        out += std::to_string(last) + " " + action + " " + key + "\n";
    }
    return out;
}
