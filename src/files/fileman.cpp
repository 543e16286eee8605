// The numbered-file manager.
#include "files/fileman.h"

FileManager g_FileManager;
