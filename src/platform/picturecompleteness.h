#pragma once
// Whether a picture file holds all the data its own structure announces. The JPEG, GIF and
// BMP decoders hand back what they got from a cut file (a grey or empty lower part) without
// reporting an error, so their structure is walked here: a JPEG to its end-of-image marker, a
// GIF to the end of its last block, a BMP to the end of its rows. The other formats read here
// report a cut file as a decoding error and count as complete.
namespace platform {

// fd: an open regular file; read with pread, its offset is left alone.
bool pictureDataComplete(int fd);

} // namespace platform
