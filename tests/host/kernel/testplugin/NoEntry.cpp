// A library without the plug-in entry, for the loader's missing-entry test.
extern "C" __attribute__((visibility("default"))) int KernelTestNotAPlugIn() { return 1; }
