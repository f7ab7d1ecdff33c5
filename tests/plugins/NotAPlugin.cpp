// A shared library without the plug-in entries, as the program's own libraries are.
extern "C" int NotAPluginAnswer()
{
    return 42;
}
