#pragma once
// The debug log "Tessim.log" in the Documents folder: created anew at the first line of each run, kept open,
// closed when the application terminates.

// Writes the text's bytes as they are (no line end added). The first call of a run creates the file.
void TessimLog(const char* text);
// printf-style form; the line is cut at 1,024 bytes.
void TessimLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the file; the next line starts it anew.
void CloseTessimLog();
// The folder the file is made in (ending in '/' or not). Empty or unset: the platform's Documents folder.
void SetTessimLogFolder(const char* folder);
// The path the log is (or will be) written to.
const char* GetTessimLogPath();
