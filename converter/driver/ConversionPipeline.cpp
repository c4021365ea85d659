#include "driver/ConversionPipeline.h"

#include "driver/CreateInstance.h"
#include "driver/Dprintf.h"
#include "driver/MachineLcd.h"
#include "driver/PrinterSuffixes.h"
#include "driver/RawPictures.h"
#include "driver/SlicedImagesHelper.h"
#include "formats/sliced_file_interface.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

ConversionPipeline::ConversionPipeline(ConversionFiles files, std::string input, std::string output)
    : m_paths(std::move(input), std::move(output)),
      m_output(m_paths.target()),
      m_writer(std::move(files.writer)),
      m_reader(std::move(files.reader)),
      m_inputOpenError(files.inputOpenError),
      m_outputOpenError(files.outputOpenError),
      m_checkOutputSuffix(files.checkOutputSuffix),
      m_readerGoesBySuffix(files.readerGoesBySuffix)
{
}

ConversionPipeline::~ConversionPipeline() = default;

int ConversionPipeline::workerCount(unsigned hardwareThreads)
{
    const int workers = int(hardwareThreads) - 1;
    return workers > 0 ? workers : 2;
}

int ConversionPipeline::run()
{
    int status = ConverterFailed;
    try {
        status = convert_();
    } catch (const std::exception& error) {
        fail_(error.what());
    } catch (...) {
        fail_("unexpected error");
    }
    if (status != ConverterDone) {
        try {
            closeFiles_();
        } catch (...) {
        }
    }
    return status;
}

bool ConversionPipeline::fail_(const std::string& reason)
{
    DPRINTF("conversion failed: %s\n", reason.c_str());
    return false;
}

// Only after a failure: what closing says adds nothing to the failure
// already reported, and the temporary output goes either way.
void ConversionPipeline::closeFiles_()
{
    if (m_reader)
        (void)m_reader->close_file();
    if (m_writer)
        (void)m_writer->close_file();
}

int ConversionPipeline::convert_()
{
    const int opened = openFiles_();
    if (opened != ConverterDone)
        return opened;
    if (!readInput_() || !convertPreview_() || !writeHead_() || !collectLayers_())
        return ConverterFailed;

    DPRINTF("converter begin...\n");
    const bool converted = convertLayers_();
    // Every layer has been read: closing a reader reports nothing that
    // matters to the output.
    (void)m_reader->close_file();
    DPRINTF("\nconverter done.\n");
    if (!converted || !writeOutput_())
        return ConverterFailed;
    DPRINTF("converter write ok.\n");
    return ConverterDone;
}

// The input is opened first, so that a missing input never touches the
// output; the writer writes to the temporary file.
int ConversionPipeline::openFiles_()
{
    if (!m_writer || !m_reader) {
        fail_("this kind of file cannot be converted");
        return ConverterFailed;
    }
    const int input = openInput_();
    return input != ConverterDone ? input : openOutput_();
}

int ConversionPipeline::openInput_()
{
    std::string problem = m_paths.inputProblem();
    if (problem.empty() && openReader_())
        return ConverterDone;
    (void)m_reader->close_file(); // the failure to open is what is reported
    if (m_inputOpenError)
        DPRINTF("%s\n", m_inputOpenError);
    if (problem.empty())
        problem = ConversionPaths::complaint("input", m_paths.input(), "cannot be opened for reading");
    DPRINTF("%s", problem.c_str());
    return ConverterFailed;
}

int ConversionPipeline::openOutput_()
{
    const std::string problem = m_paths.outputProblem();
    if (!problem.empty()) {
        DPRINTF("%s", problem.c_str());
        return ConverterBadArguments;
    }
    if (m_output.create() && m_writer->open_file(m_output.path(), 1))
        return ConverterDone;
    (void)m_writer->close_file(); // the failure to open is what is reported
    if (m_outputOpenError)
        DPRINTF("%s\n", m_outputOpenError);
    const std::string why = m_output.errorCode() != 0 ? ConversionPaths::reason(m_output.errorCode())
                                                      : std::string("cannot be opened for writing");
    DPRINTF("%s", ConversionPaths::complaint("output", m_paths.output(), why).c_str());
    return ConverterBadArguments;
}

bool ConversionPipeline::openReader_()
{
    const std::string& input = m_paths.input();
    const std::string suffix = PrinterSuffixes::ofPath(input);
    const std::string spelling = m_readerGoesBySuffix ? PrinterSuffixes::spellingOf(suffix) : suffix;
    if (spelling == suffix)
        return m_reader->open_file(input, 0);
    // The reader would take "JOB.QFMO" for the first printer's file and
    // decode its layers with that printer's codec: it is handed the file
    // under the suffix as the printers spell it.
    std::ifstream file(input, std::ios::binary);
    auto memory = std::make_shared<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
    *memory << file.rdbuf();
    if (!file || file.bad() || memory->bad())
        return false;
    memory->clear(); // an empty file leaves the copy's fail flag set
    return m_reader->set_filemem(memory, spelling, 0);
}

bool ConversionPipeline::readInput_()
{
    if (!m_reader->read_file_header() || !m_reader->read_preview_image() || !m_reader->read_sliced_paras() ||
        !m_reader->read_layers_paras())
        return fail_("the input file \"" + m_paths.input() + "\" is damaged or of an unknown kind");
    m_machineText = m_reader->get_machine_jsonstr();
    m_slicedText = m_reader->get_sliced_paras_jsonstr();
    m_printText = m_reader->get_print_info();
    m_layersText = m_reader->get_layers_paras_jsonstr();
    if (m_checkOutputSuffix)
        warnOnForeignSuffix_();
    return true;
}

void ConversionPipeline::warnOnForeignSuffix_() const
{
    MachineLcd printer;
    if (printer.fromJsonString(m_machineText).first != 0)
        return;
    // Such a reader decodes the layers with the codec of the printer it
    // takes the file for: a name that points at another codec misleads it,
    // a capital letter included.
    const std::string suffix = PrinterSuffixes::ofPath(m_paths.output());
    if (PrinterSuffixes::printerFor(suffix).key_image_format == printer.key_image_format)
        return;
    DPRINTF("warning: files of the printer \"%s\" end in %s, not in \"%s\"; a reader that picks the layer "
            "codec by suffix may misread \"%s\"\n",
            printer.name.c_str(), printer.key_suffix.c_str(), suffix.c_str(), m_paths.output().c_str());
}

bool ConversionPipeline::convertPreview_()
{
    std::shared_ptr<PrevImage> source = m_reader->get_preview_image_buffer(1);
    if (!source)
        return fail_("the input's preview cannot be read");
    PrevImage::Property description;
    std::vector<unsigned char> raw;
    if (!RawPictures::decodePreview(*source, raw, description))
        return fail_("the input's preview has an impossible size");

    std::shared_ptr<PrevImage> target = CreateInstance::newPrevImage(m_writer->get_previmage_info(m_machineText));
    if (!target)
        return fail_("the output's preview cannot be made");
    // The preview keeps the source's size, whatever size the writer names.
    target->property = description;
    target->Encoder(raw.data(), &target->property);
    return m_writer->set_preview_image_buffer(target) || fail_("the output's preview was refused");
}

bool ConversionPipeline::writeHead_()
{
    if (!m_writer->set_machine_resin_paras(m_machineText, m_slicedText) || !m_writer->set_layers_paras(m_layersText) ||
        !m_writer->set_print_info(m_printText)) {
        const std::string& why = m_writer->get_last_error();
        return fail_("the output refused the print parameters" + (why.empty() ? std::string() : ": " + why));
    }
    if (!m_writer->write_file_header() || !m_writer->write_preview_image() || !m_writer->write_layers_paras())
        return fail_("the output file \"" + m_paths.output() + "\" cannot be written");
    return true;
}

// Every layer is read on this thread before the workers start, so that the
// workers never touch a file.
bool ConversionPipeline::collectLayers_()
{
    generate_imageinfo info = m_writer->get_layerimage_info(m_machineText);
    const int32_t count = m_reader->get_layers_count();
    if (count < 0)
        return fail_("the input's layer count is impossible");
    m_layers = std::make_shared<SlicedImagesHelper>(count, std::move(info));

    const SlicedImageProperty target = m_writer->get_slicedimage_property();
    if (!RawPictures::plausibleLayout(target))
        return fail_("the output's layer size is impossible");
    for (int32_t i = 0; i < count; ++i) {
        std::shared_ptr<SlicedImage> layer = m_reader->get_layer_image_buffer(i);
        if (!layer)
            return fail_("layer " + std::to_string(i) + " cannot be read");
        const SlicedImageProperty& source = layer->property;
        if (!RawPictures::plausibleLayout(source))
            return fail_("layer " + std::to_string(i) + " has an impossible size");
        if (!RawPictures::dataCoversLayer(*layer))
            return fail_("layer " + std::to_string(i) + " is damaged: its data cannot describe its " +
                         std::to_string(source.width) + " x " + std::to_string(source.height) + " pixels");
        if (source.width != target.width || source.height != target.height)
            return fail_("layer " + std::to_string(i) + " is " + std::to_string(source.width) + " x " +
                         std::to_string(source.height) + " pixels, the output's layers are " +
                         std::to_string(target.width) + " x " + std::to_string(target.height));
        m_layers->layers[size_t(i)] = std::move(layer);
    }
    return true;
}

bool ConversionPipeline::convertLayers_()
{
    const int workers = workerCount(std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    try {
        for (int i = 0; i < workers; ++i) {
            threads.emplace_back([this, helper = m_layers, reader = m_reader, writer = m_writer] {
                (void)reader; // kept alive for as long as a worker runs
                try {
                    workerLoop_(*helper, *writer);
                } catch (...) {
                    // An exception leaving a thread would end the process.
                    m_workerFailed = true;
                }
            });
        }
    } catch (const std::system_error&) {
        // The workers that did start take every layer between them.
    }
    for (std::thread& thread : threads)
        thread.join();
    if (threads.empty())
        return fail_("no worker thread could be started");
    return !m_workerFailed || fail_("a layer could not be converted");
}

void ConversionPipeline::workerLoop_(SlicedImagesHelper& helper, const sliced_file_interface& writer)
{
    while (!m_workerFailed) {
        const int32_t index = helper.nextLayer.fetch_add(1);
        if (index >= int32_t(helper.layers.size()))
            return;
        bool converted = false;
        try {
            converted = convertLayer_(helper, writer, index);
        } catch (...) {
        }
        if (!converted) {
            m_workerFailed = true;
            return;
        }
        DPRINTF(".");
    }
}

bool ConversionPipeline::convertLayer_(SlicedImagesHelper& helper, const sliced_file_interface& writer, int index)
{
    std::shared_ptr<SlicedImage> source = helper.layers[size_t(index)];
    const SlicedImageProperty targetProperty = writer.get_slicedimage_property();
    std::vector<unsigned char> raw;
    if (!RawPictures::decodeLayer(*source, targetProperty, raw))
        return false;

    std::shared_ptr<SlicedImage> target = CreateInstance::newSlicedImage(helper.layerInfo);
    if (!target)
        return false;
    target->layer_index = index;
    target->property = targetProperty;
    target->Encoder(raw.data(), &target->property);
    helper.layers[size_t(index)] = std::move(target); // frees the source's bytes
    return true;
}

bool ConversionPipeline::writeOutput_()
{
    for (size_t i = 0; i < m_layers->layers.size(); ++i) {
        if (!m_writer->write_layer_image(m_layers->layers[i], int(i)))
            return fail_("layer " + std::to_string(i) + " cannot be written");
    }
    const bool tails = m_writer->write_tails();
    const bool closed = m_writer->close_file();
    if (!tails || !closed)
        return fail_("the output file \"" + m_paths.output() + "\" cannot be written");
    if (m_output.commit())
        return true;
    return fail_("the output file \"" + m_paths.output() + "\" cannot replace the target: " +
                 ConversionPaths::reason(m_output.errorCode()));
}
