#include "tools/device_copy/copy_package.h"

#include "app/message_strings.h"
#include "app/protocol_change.h"
#include "monitor/monitor_constants.h"
#include "tools/tools_constants.h"

namespace {
constexpr size_t ModelByte = 256;
}  // namespace

CopyPackageRead ReadCopyPackage(const std::filesystem::path& File) {
    CopyPackageRead read;
    const ParameterFileRead file = ReadParameterFile(File, ParameterFileFormat::Package);
    if (file.Result != ParameterFileRead::Outcome::Loaded) {
        read.Refusal = RefusalOf(file.Result);
        return read;
    }
    // The copy writes through model C's registers, which another model's
    // image would fill with settings of another meaning.
    if (file.Buffer[ModelByte] != ModelC) {
        read.Refusal = {MsgCopyNotModelC, MsgFileErrorCaption};
        return read;
    }
    // The copy's last write puts the package's station and format into the
    // controller: one that nothing could reach afterwards is no package.
    const uint8_t format = file.PackageTail[0];
    const uint8_t station = file.PackageTail[2];
    if (station < CopyLeastAddress || station > CopyMostAddress || !IsDeviceFormatByte(format)) {
        read.Refusal = {MsgFileDataError, MsgFileErrorCaption};
        return read;
    }
    CopyPackage& package = read.Package.emplace();
    package.Buffer = file.Buffer;
    // The word's high byte has no place in the format write.
    package.CopyLineFormat = format;
    package.CopySourceAddress = station;
    return read;
}
