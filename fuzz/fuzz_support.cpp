// The one platform call the archive code and the disk layer make besides the
// error log (src/platform/log.cpp), for the fuzz targets (which link no device
// or drawing code).
void trace_call(const char*, ...) {}
