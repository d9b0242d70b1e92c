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
// The deflated bytes unpacked, no further than the reader's bound.
async function unsqueeze(bytes) {
  if (typeof DecompressionStream !== "function") throw new Error("this browser cannot unpack a compressed link");
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    let got;
    try {
      got = await reader.read();
    } catch (e) {
      throw new Error("the link is damaged (its compressed recording does not unpack)", { cause: e });
    }
    if (got.done) break;
    length += got.value.length;
    if (length > maxBytes) {
      reader.cancel().catch(() => {});
      throw new Error("too large for a recording");
    }
    parts.push(got.value);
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
  if (!bytes) return { error: "the link is damaged (its recording is no base64url)" };
  if (packed) {
    try {
      bytes = await unsqueeze(bytes);
    } catch (e) {
      return { error: e.message };
    }
  }
  return { bytes };
}
