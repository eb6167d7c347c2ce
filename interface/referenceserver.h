#pragma once

// The application server that the window's stored settings name, and the one provider
// it exports. The bus names that follow from it are in CMakeLists.txt beside this file.
namespace referenceserver {

inline constexpr char classId[] = "{AAD8F758-EC3F-454C-9341-1C94CD61AF7B}";
inline constexpr char progId[] = "quenbrix001.quenbrixdata001";
inline constexpr char providerName[] = "DataSetProvider1";

} // namespace referenceserver
