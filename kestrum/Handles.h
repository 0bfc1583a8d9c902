// Handles that cross between host and plug-in without the framework looking inside them.
//
// The host hands out window, icon and image-list handles and the handle of its resource module;
// the plug-in only passes them on to the window layer. They are opaque here: the window layer
// gives them their meaning.
#pragma once

// A native window of the host or of the plug-in.
using HWND = void*;
// An icon of the host's image module.
using HICON = void*;
// An image list of the host's image module.
using HIMAGELIST = void*;
// A menu handle, as the host's member menu takes it.
using HMENU = void*;

// The host's resource module: the source of every dialog template, menu, string, icon, cursor and
// bitmap the plug-in shows. The window layer defines the structure.
struct HostResourceModule;
using HRESMODULE = HostResourceModule*;
