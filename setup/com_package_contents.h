// What the build's package holds besides the files it packs: the file types the
// installation owns and the folders it makes. The packer writes them around the files of
// its manifest (setup/pack/idf_pack.cpp):
//
//   extension records (cnPackageTypes), files (the uninstaller first, once the build has it;
//   the main program, flagged as the application; the designer; the keyboard-hook library;
//   the icon; the tree of resources/install/), folder records (cnPackageFolders), end.
//
// The types are every file type the programs write into a user's data folder: the
// uninstaller removes files of these types from the installation's folders, so a type
// missing here leaves a file behind that stops the removal of its folder, and a type that
// users keep for themselves (pictures) must never stand here.
#pragma once

#include <string_view>

inline constexpr std::string_view cnPackageTypes[] = {
    // settings, records and lists of the main program
    ".capture-config",
    ".profiles",
    ".config",
    ".path",
    ".help",
    ".help-stats",
    ".chm",
    ".ini",
    ".log",
    ".skn",
    // the designer's settings
    ".pictavon-tools-designer-config",
    // the composer's tool choices, compositions and gradients
    ".current",
    ".settings",
    ".Screenshot",
    ".Gradient",
    // tool files and tool libraries
    ".VectorCalloutTool",
    ".VectorMagnifierTool",
    ".VectorLineTool",
    ".VectorEllipseTool",
    ".VectorRectangleTool",
    ".VectorShapeTool",
    ".VectorTextTool",
    ".VectorImageTool",
    ".VectorButton",
    ".VectorStickyNote",
    ".VectorLib-ToolCallout",
    ".VectorLib-ToolMagnifier",
    ".VectorLib-ToolType",
};

// Folders below the destination, written as the package writes paths.
inline constexpr std::string_view cnPackageFolders[] = {
    "iData\\", "iData\\VectorLib\\", "iDocs\\", "iDocs\\Captured\\", "iDocs\\Compositions\\",
};
