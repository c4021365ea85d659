#ifndef CONTOURPACK_H
#define CONTOURPACK_H

/*
 * Public interface of the contourpack library: converts an SLC contour file
 * into a ".qdt" contour file and answers progress and cancel queries while a
 * conversion runs.
 *
 * Only plain C types cross the boundary, so the caller and the library need
 * not share a C++ runtime; the library copies what it needs and keeps no
 * pointer to the caller's texts after a call returns. The caller resolves the
 * two functions by name (dlsym/QLibrary::resolve) and may use the pointer
 * types below for that.
 */

#ifdef __cplusplus
extern "C" {
#endif

#define CONTOURPACK_EXPORT __attribute__((visibility("default")))

/* Result codes of SlcToData and Result. */
enum ContourpackCode {
    CONTOURPACK_OK = 200,
    CONTOURPACK_SOURCE_EMPTY = 101,
    CONTOURPACK_SOURCE_MISSING = 102,
    CONTOURPACK_TARGET_PATH_MISSING = 103,
    CONTOURPACK_FILE_NAME_EMPTY = 104,
    CONTOURPACK_BAD_THICKNESS = 112,
    CONTOURPACK_BAD_ROTATION = 113,
    /* Result("0") accepted the cancel request; SlcToData returns it when the
       conversion stopped because of that request. */
    CONTOURPACK_CANCELLED = 220,
    CONTOURPACK_X_OUT_OF_BOUNDS = 301,
    CONTOURPACK_Y_OUT_OF_BOUNDS = 302,
    CONTOURPACK_BAD_COORDINATES = 303,
    CONTOURPACK_UNKNOWN_ERROR = 310,
    /* Result("0") with no conversion running. */
    CONTOURPACK_NOTHING_TO_CANCEL = 0,
    /* Result with a command other than "0" or "1". */
    CONTOURPACK_UNKNOWN_COMMAND = -1
};

/*
 * Converts the SLC file srcFile into dstPath + "/" + fileName + ".qdt".
 *
 * ylength   edge of the square coordinate window centred on the platform
 *           origin, in mm; a vertex outside it fails with 301 (x) or 302 (y).
 * inThick   layer thickness in micrometres (> 0).
 * inLayers  number of layer records the SLC file must hold.
 * rotate    0 for a normal projection, 1 for any other; stored in the output.
 *
 * Returns 200 on success, else one of the codes above; on any failure the
 * target file is left as it was. One conversion runs at a time; a second
 * call waits for the first to end.
 */
CONTOURPACK_EXPORT int SlcToData(const char* srcFile, const char* dstPath, const char* fileName,
                                 int ylength, int inThick, int inLayers, int rotate);

/*
 * Query or command to the running conversion, callable from any thread:
 * "1" returns the progress in percent (0..100), "0" asks the conversion to
 * stop and returns 220 when a conversion was running to take the request.
 */
CONTOURPACK_EXPORT int Result(const char* command);

typedef int (*ContourpackSlcToDataFn)(const char*, const char*, const char*, int, int, int, int);
typedef int (*ContourpackResultFn)(const char*);

#ifdef __cplusplus
}
#endif

#endif
