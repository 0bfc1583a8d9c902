// The host's face pictures: a disc of the face's own colour, grey when offline, with a moon when
// away. The images module lists them; the member dialog shows them beside the names.
#pragma once

#include <cstdint>

#include <QIcon>

enum FacePicture { kFaceOnline, kFaceOffline, kFaceAway };

// The picture that shows a user in this state (kestrum/Records.h); offline for any other value.
FacePicture FacePictureOfState(int32_t nState);

// Face nFace (0 .. kHostFaceCount - 1; another number draws face 0) as an nSize-pixel square.
QIcon DrawFace(int nFace, FacePicture picture, int nSize);

struct CDirectoryUser;
// The user's face in the user's state.
QIcon DrawFaceOf(const CDirectoryUser& user, int nSize);
