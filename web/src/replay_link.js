// Share links: a recording carried whole in the page's fragment, so that
// no server sees it: "#replay=" and the recording in base64url, or
// "#replay=z." and the recording deflated (deflate-raw), in base64url.
// The reader's bound on a recording.
export const maxRecording = 4 << 20;
const maxBytes = maxRecording;

export const linkPrefix = "#replay=";
const deflated = "z.";

// ---- base64url, and the link's compression
export function encode(bytes, from = 0, to = bytes.length) {
  let s = "";
  for (let i = from; i < to; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(to, i + 0x8000)));
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
export function decode(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
  try {
    const s = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  } catch (e) {
    return null;  // a length no base64 has
  }
}
async function squeeze(bytes) {
  if (typeof CompressionStream !== "function") return null;
  try {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  } catch (e) {
    return null;  // a browser without deflate-raw: the plain form
  }
}
// Why a recording cannot be played, in the reader's words.
export const tooLarge = "文件太大,不是录像";

// The deflated bytes unpacked, no further than the reader's bound: they go
// in a little at a time, each piece read out before the next goes in, so
// that a link that unpacks to gigabytes costs no more than the bound.
const piece = 1024;  // deflate makes at most about a megabyte of this
async function unsqueeze(bytes) {
  if (typeof DecompressionStream !== "function") throw new Error("这个浏览器无法解开压缩的链接");
  const unpack = new DecompressionStream("deflate-raw");
  const writer = unpack.writable.getWriter();
  const reader = unpack.readable.getReader();
  let stopped = false;
  const feeding = (async () => {
    for (let at = 0; at < bytes.length && !stopped; at += piece) {
      await writer.ready;
      await writer.write(bytes.subarray(at, at + piece));
    }
    if (!stopped) await writer.close();
  })();
  feeding.catch(() => {});  // its failure is the reader's too
  const parts = [];
  let length = 0;
  try {
    for (;;) {
      const got = await reader.read();
      if (got.done) break;
      length += got.value.length;
      if (length > maxBytes) {
        stopped = true;
        throw new Error(tooLarge);
      }
      parts.push(got.value);
    }
  } catch (e) {
    stopped = true;
    reader.cancel().catch(() => {});
    writer.abort().catch(() => {});
    if (e.message === tooLarge) throw e;
    throw new Error("链接已损坏(其中压缩的录像解不开)", { cause: e });
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// The page without its query and fragment, where every link points.
const pageAddress = () => location.href.split(/[?#]/)[0];
export async function linkOf(bytes) {
  const plain = linkPrefix + encode(bytes);
  const packed = await squeeze(bytes);
  const fragment = packed && packed.length * 4 / 3 + 2 < bytes.length * 4 / 3 ? linkPrefix + deflated + encode(packed) : plain;
  return pageAddress() + fragment;
}
// The recording a link's fragment carries: {bytes} or {error}.
export async function fromLink(hash) {
  let body = hash.slice(linkPrefix.length);
  const packed = body.startsWith(deflated);
  if (packed) body = body.slice(deflated.length);
  let bytes = decode(body);
  if (!bytes) return { error: "链接已损坏(其中的录像不是 base64url 编码)" };
  if (packed) {
    try {
      bytes = await unsqueeze(bytes);
    } catch (e) {
      return { error: e.message };
    }
  }
  return { bytes };
}
