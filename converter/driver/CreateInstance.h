#pragma once

#include "formats/generate_imageinfo.h"

#include <map>
#include <memory>
#include <string>

class sliced_file_interface;
class SlicedImage;
class PrevImage;
class model_file_interface;

// Keys the conversion uses for slice files, and mesh-file suffixes, mapped to
// the factory names of the classes that handle them. Matched case-sensitively.
extern const std::map<std::string, std::string> gkeyname_classname_map;
extern const std::map<std::string, std::string> gkeysuffix_modelfile_map;

// Ready objects made by key or by image description. Every pointer is empty
// when nothing could be made.
class CreateInstance
{
public:
    static std::shared_ptr<sliced_file_interface> newSlicedFile(const std::string& key);
    // A codec of the named class whose width, height and line bytes are the
    // description's.
    static std::shared_ptr<SlicedImage> newSlicedImage(const generate_imageinfo& info);
    static std::shared_ptr<PrevImage> newPrevImage(const generate_imageinfo& info);
    // A mesh-file reader and writer by suffix, in any case.
    static std::shared_ptr<model_file_interface> newModelFile(const std::string& suffix);

    // Blank-separated suffix lists of the mesh files and slice files known.
    static std::string getSupportModelSuffixList();
    static std::string getSupportSlicedSuffixList();

private:
    CreateInstance() = delete;
};
