// Member streams: one file of an archive opened for reading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/reader.h"

struct MemberStream {
  ArchiveRecord* archive = nullptr;  // not owned
  ArchiveFileEntry entry{};
  std::unique_ptr<uint8_t[]> decoded;  // content of a compressed member
  int at_eof = 0;
  uint32_t position = 0;
  // Asynchronous reads are served at once: nothing is ever pending.
  int async = 0;
  int async_state = 0;
};

int member_open(MemberStream& stream, ArchiveRecord& archive, const char* path, int async);
size_t member_read(MemberStream& stream, void* buffer, size_t length);
int member_seek(MemberStream& stream, int64_t offset, int origin);
int64_t member_tell(const MemberStream& stream);
int member_eof(const MemberStream& stream);
int member_poll(MemberStream& stream);
int member_close(MemberStream& stream);
