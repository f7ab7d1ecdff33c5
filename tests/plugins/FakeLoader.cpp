// Stands in for the flash loader. It plays the script "fake-loader-script.txt" found beside the
// path it was started as, one command a line:
//   line <text>      prints text and a line end
//   partial <text>   prints text without a line end
//   sleep <ms>       pauses
//   readline         reads one input line and appends "[<line>]" to fake-loader-input.txt
//   exit <code>      ends with that code
// Each run appends "run <pid>", "cwd <dir>", one "arg <argument>" per argument and "end" to
// fake-loader-runs.txt beside it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::filesystem::path folder = std::filesystem::path(argv[0]).parent_path();
    {
        std::ofstream runs(folder / "fake-loader-runs.txt", std::ios::app);
        runs << "run " << getpid() << "\ncwd " << std::filesystem::current_path().string() << "\n";
        for (int i = 1; i < argc; ++i)
            runs << "arg " << argv[i] << "\n";
        runs << "end\n";
    }
    std::ifstream script(folder / "fake-loader-script.txt");
    std::string command;
    while (std::getline(script, command)) {
        const std::string::size_type blank = command.find(' ');
        const std::string word = command.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : command.substr(blank + 1);
        if (word == "line") {
            std::cout << rest << "\n" << std::flush;
        } else if (word == "partial") {
            std::cout << rest << std::flush;
        } else if (word == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
        } else if (word == "readline") {
            std::string input;
            std::getline(std::cin, input);
            std::ofstream(folder / "fake-loader-input.txt", std::ios::app) << "[" << input << "]\n";
        } else if (word == "exit") {
            return std::stoi(rest);
        }
    }
    return 0;
}
