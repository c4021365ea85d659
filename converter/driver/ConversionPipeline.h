#pragma once

#include "driver/ConversionPaths.h"
#include "driver/TemporaryOutput.h"

#include <atomic>
#include <memory>
#include <string>

class sliced_file_interface;
struct SlicedImagesHelper;

// Exit statuses of the converter.
enum ConverterStatus : int {
    ConverterDone = 0,
    ConverterBadArguments = 1, // also: the output cannot be created
    ConverterFailed = 2,
};

// The two file objects of a conversion, and what is said when either file
// cannot be opened (nothing when null; a line naming the file and the
// system's reason follows either way).
struct ConversionFiles
{
    std::shared_ptr<sliced_file_interface> reader;
    std::shared_ptr<sliced_file_interface> writer;
    const char* inputOpenError = nullptr;
    const char* outputOpenError = nullptr;
    // Whether to warn when the output's suffix is not one of those the
    // printer's files have: the older Kestrano readers pick the layer codec
    // by suffix.
    bool checkOutputSuffix = false;
    // Whether the reader knows the printer by the input's suffix as it is
    // spelt: an input whose suffix is a printer's in other letters is then
    // read under the printer's spelling.
    bool readerGoesBySuffix = false;
};

// One conversion from a slice file into another: the reader's parameter
// texts go to the writer unchanged, the preview and every layer are decoded
// with the reader's codecs and encoded again with the writer's, the layers on
// worker threads. The output is written to a temporary file beside the
// target (the file the output's links lead to), which replaces the target
// only after every step succeeded. An output that is the input, or is no
// regular file, is refused.
class ConversionPipeline
{
public:
    ConversionPipeline(ConversionFiles files, std::string input, std::string output);
    ~ConversionPipeline();

    // The exit status; never throws.
    int run();

    // Workers for a machine with the given hardware threads (0: unknown).
    static int workerCount(unsigned hardwareThreads);

private:
    int convert_();
    int openFiles_();
    int openInput_();
    bool openReader_();
    int openOutput_();
    bool readInput_();
    void warnOnForeignSuffix_() const;
    bool convertPreview_();
    bool writeHead_();
    bool collectLayers_();
    bool convertLayers_();
    void workerLoop_(SlicedImagesHelper& helper, const sliced_file_interface& writer);
    bool convertLayer_(SlicedImagesHelper& helper, const sliced_file_interface& writer, int index);
    bool writeOutput_();
    bool fail_(const std::string& reason);
    void closeFiles_();

    ConversionPaths m_paths;
    // Declared before the file objects, so the temporary file is removed only
    // after the writer has let go of it.
    TemporaryOutput m_output;
    std::shared_ptr<sliced_file_interface> m_writer;
    std::shared_ptr<sliced_file_interface> m_reader;
    const char* m_inputOpenError;
    const char* m_outputOpenError;
    bool m_checkOutputSuffix;
    bool m_readerGoesBySuffix;
    std::shared_ptr<SlicedImagesHelper> m_layers;
    std::string m_machineText;
    std::string m_slicedText;
    std::string m_printText;
    std::string m_layersText;
    std::atomic<bool> m_workerFailed{false};
};
