// JPEG images through libjpeg: grayscale, RGB (YCbCr) and CMYK (YCCK, and the inverted CMYK
// of files with an Adobe marker). Library errors come back as an error return instead of
// ending the process; its messages are silenced; data that ends early is an error.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"

namespace rt::image {
namespace {

// Progressive files may repeat scans without end; real ones use a few dozen.
constexpr int kMaxScans = 500;

// Everything the decompressor touches: plain data, so a longjmp leaves nothing behind.
struct JpegJob {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  int code;  // the error code of a failed run
  char text[JMSG_LENGTH_MAX];
  Image* image;
};

JpegJob* JobOf(j_common_ptr info) {
  return static_cast<JpegJob*>(info->client_data);
}

// Ends the run with the library's text for its current message, or with `text`.
[[noreturn]] void Stop(j_common_ptr info, int code, const char* text = nullptr) {
  JpegJob* job = JobOf(info);
  job->code = code;
  if (text != nullptr) {
    std::snprintf(job->text, sizeof job->text, "%s", text);
  } else {
    (*info->err->format_message)(info, job->text);
  }
  std::longjmp(job->jump, 1);
}

void OnError(j_common_ptr info) {
  Stop(info, info->err->msg_code == JERR_INPUT_EOF ? ImageTruncated : ImageCorrupt);
}

// Warnings are silent, except an entropy-coded segment that stops short.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER) Stop(info, ImageTruncated);
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) Stop(info, ImageCorrupt, "too many scans");
}

// The whole file is in memory: asking for more means it has ended.
void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr info) {
  ERREXIT(info, JERR_INPUT_EOF);
  return FALSE;
}
void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  if (static_cast<unsigned long>(count) > info->src->bytes_in_buffer) ERREXIT(info, JERR_INPUT_EOF);
  info->src->next_input_byte += count;
  info->src->bytes_in_buffer -= static_cast<std::size_t>(count);
}
void TermSource(j_decompress_ptr) {}

void Connect(JpegJob* job, const std::uint8_t* data, std::size_t size) {
  job->info.err = jpeg_std_error(&job->errors);
  job->errors.error_exit = OnError;
  job->errors.emit_message = OnMessage;
  job->errors.output_message = OnOutput;
  job->info.client_data = job;
  job->source.next_input_byte = data;
  job->source.bytes_in_buffer = size;
  job->source.init_source = InitSource;
  job->source.fill_input_buffer = FillInput;
  job->source.skip_input_data = SkipInput;
  job->source.resync_to_restart = jpeg_resync_to_restart;
  job->source.term_source = TermSource;
  job->progress.progress_monitor = OnProgress;
}

// The output colour space for the file's; false for spaces this decoder does not show.
bool ChooseColourSpace(j_decompress_ptr info) {
  switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
      info->out_color_space = JCS_GRAYSCALE;
      return true;
    case JCS_RGB:
    case JCS_YCbCr:
      info->out_color_space = JCS_RGB;
      return true;
    case JCS_CMYK:
    case JCS_YCCK:
      info->out_color_space = JCS_CMYK;
      return true;
    default:
      return false;
  }
}

std::uint8_t Scale(unsigned a, unsigned b) {
  return static_cast<std::uint8_t>((a * b + 127) / 255);
}

void ConvertRow(const JpegJob* job, const JSAMPLE* row, JDIMENSION y) noexcept {
  const int components = job->info.output_components;
  // Files with an Adobe marker store CMYK inverted (0 is full ink).
  const bool inverted = job->info.saw_Adobe_marker;
  Image& image = *job->image;
  for (JDIMENSION x = 0; x < job->info.output_width; ++x) {
    const JSAMPLE* p = row + x * components;
    if (components == 1) {
      SetPixel(image, x, y, p[0], p[0], p[0], 255);
    } else if (components == 3) {
      SetPixel(image, x, y, p[0], p[1], p[2], 255);
    } else {
      const unsigned k = inverted ? p[3] : 255 - p[3];
      const auto channel = [&](JSAMPLE v) { return Scale(inverted ? v : 255 - v, k); };
      SetPixel(image, x, y, channel(p[0]), channel(p[1]), channel(p[2]), 255);
    }
  }
}

// Sets the thread's error itself when it refuses.
bool Allocate(JpegJob* job) noexcept {
  try {
    std::optional<Image> image = NewImage(job->info.image_width, job->info.image_height, "JPEG");
    if (!image) return false;
    *job->image = std::move(*image);
    return true;
  } catch (...) {
    Fail(ImageTooLarge, "image too large for the memory available");
    return false;
  }
}

enum class Outcome { Decoded, LibraryError, Refused };

// The one function that calls setjmp: no C++ object with a destructor may live here, since
// a library error jumps back from deep inside libjpeg.
Outcome Decompress(JpegJob* job, const std::uint8_t* data, std::size_t size) {
  Connect(job, data, size);
  if (setjmp(job->jump) != 0) {
    jpeg_destroy_decompress(&job->info);
    return Outcome::LibraryError;
  }
  jpeg_create_decompress(&job->info);
  job->info.src = &job->source;
  job->info.progress = &job->progress;
  jpeg_read_header(&job->info, TRUE);
  if (!ChooseColourSpace(&job->info)) {
    jpeg_destroy_decompress(&job->info);
    Fail(ImageCorrupt, "damaged JPEG image: unsupported colour space");
    return Outcome::Refused;
  }
  if (!Allocate(job)) {
    jpeg_destroy_decompress(&job->info);
    return Outcome::Refused;
  }
  jpeg_start_decompress(&job->info);
  if (job->info.output_width != static_cast<JDIMENSION>(job->image->width) ||
      job->info.output_height != static_cast<JDIMENSION>(job->image->height)) {
    ERREXIT(&job->info, JERR_IMAGE_TOO_BIG);
  }
  const JDIMENSION rowSize = job->info.output_width * job->info.output_components;
  JSAMPARRAY row = (*job->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->info),
                                                  JPOOL_IMAGE, rowSize, 1);
  while (job->info.output_scanline < job->info.output_height) {
    const JDIMENSION y = job->info.output_scanline;
    if (jpeg_read_scanlines(&job->info, row, 1) != 1) ERREXIT(&job->info, JERR_INPUT_EOF);
    ConvertRow(job, row[0], y);
  }
  jpeg_finish_decompress(&job->info);
  jpeg_destroy_decompress(&job->info);
  return Outcome::Decoded;
}

}  // namespace

std::optional<Image> DecodeJpeg(Bytes data) {
  Image image;
  JpegJob job{};
  job.image = &image;
  switch (Decompress(&job, data.data(), data.size())) {
    case Outcome::Decoded:
      return image;
    case Outcome::Refused:
      return std::nullopt;
    case Outcome::LibraryError:
      break;
  }
  if (job.code == ImageTruncated) return Fail(ImageTruncated, "truncated JPEG image");
  return Fail(job.code, std::string("damaged JPEG image: ") + job.text);
}

}  // namespace rt::image
