/*
 * Queries a device for its storage descriptor and joins the vendor and product texts found in it.
 * A path without the "\\.\" prefix, a failed open or a failed query gives an empty string.
 */
#include "platform/device_model.h"

#include <string>
#include <vector>

#include <windows.h>
#include <winioctl.h>

#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

// A text the storage descriptor keeps at an offset from its start, 0 for none.
std::string DescriptorText(const std::vector<char>& bytes, DWORD offset) {
    if (offset == 0 || offset >= bytes.size()) return {};
    std::string text;
    // The size bound ends a text that has no closing zero within the answer.
    for (size_t i = offset; i < bytes.size() && bytes[i] != '\0'; ++i) text += bytes[i];
    return Trimmed(text);
}

}  // namespace

std::string DeviceModel(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) != 0) return {};
    // Asking the property needs no access to the drive's data.
    HANDLE device = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return {};
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<char> bytes(4096);
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, bytes.data(),
                                    static_cast<DWORD>(bytes.size()), &returned, nullptr);
    // Closed before the result is checked, so the early return below leaks no handle.
    CloseHandle(device);
    // A shorter answer would not hold all the fixed fields, the offsets among them.
    if (!ok || returned < sizeof(STORAGE_DEVICE_DESCRIPTOR)) return {};
    // Cut to what was returned, so that DescriptorText rejects offsets past the answer instead of
    // reading the unused rest of the buffer.
    bytes.resize(returned);
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(bytes.data());
    const std::string vendor = DescriptorText(bytes, descriptor->VendorIdOffset);
    const std::string product = DescriptorText(bytes, descriptor->ProductIdOffset);
    // Product "Acme X1" from vendor "Acme" stays as it is; product "X1" becomes "Acme X1".
    if (vendor.empty() || product.rfind(vendor, 0) == 0) return product;
    return product.empty() ? vendor : vendor + " " + product;
}

bool IsImageFile(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0) return false;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // A path that does not exist has no attributes and counts as no image.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace vantrel::platform
