// An extension library for the tests: each hook appends a line about its
// record to the file $VISTEL_HOOK_LOG; PageEnd answers 0 (stop) when the
// page count reaches $VISTEL_HOOK_STOP_AT.
#include <cstdio>
#include <cstdlib>

#include "shell/ext_hooks.h"

namespace {
void Log(const shell::HOOK_RECORD* r) {
  const char* path = std::getenv("VISTEL_HOOK_LOG");
  if (!path) return;
  std::FILE* f = std::fopen(path, "a");
  if (!f) return;
  std::fprintf(f, "kind=%d window=%u pages=%d files=%d", r->eventKind, r->mainWindow ? 1u : 0u, r->pageCount,
               r->fileCount);
  if (r->pageFile) std::fprintf(f, " page=%s", r->pageFile);
  for (int i = 0; r->files && i < r->fileCount; ++i) std::fprintf(f, " file=%s", r->files[i]);
  std::fprintf(f, "\n");
  std::fclose(f);
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t ProbeScanStart(shell::HOOK_RECORD* r) {
  Log(r);
  return 1;
}
__attribute__((visibility("default"))) int32_t ProbePageEnd(shell::HOOK_RECORD* r) {
  Log(r);
  const char* stop = std::getenv("VISTEL_HOOK_STOP_AT");
  return stop && r->pageCount >= std::atoi(stop) ? 0 : 1;
}
__attribute__((visibility("default"))) int32_t ProbeScanEnd(shell::HOOK_RECORD* r) {
  Log(r);
  return 1;
}
// Asks for the document to close when $VISTEL_HOOK_CLOSE is set.
__attribute__((visibility("default"))) int32_t ProbeUser(shell::HOOK_RECORD* r, int32_t* closeDocument,
                                                         int32_t* closeApplication) {
  Log(r);
  *closeDocument = std::getenv("VISTEL_HOOK_CLOSE") ? 1 : 0;
  *closeApplication = 0;
  return 0;
}
}
