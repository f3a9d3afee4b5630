// Reads 8-bit PNG images (indexed, RGB or RGBA) into RGBA pixels, for comparing screens.
import { inflateSync } from "node:zlib";

const kSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

// The Paeth predictor of the PNG filters.
function Paeth(left, up, upLeft) {
  const p = left + up - upLeft;
  const pa = Math.abs(p - left);
  const pb = Math.abs(p - up);
  const pc = Math.abs(p - upLeft);
  if (pa <= pb && pa <= pc) return left;
  return pb <= pc ? up : upLeft;
}

// { width, height, rgba } of a PNG file's bytes; throws on what it cannot read.
export function DecodePng(bytes) {
  if (bytes.length < 8 || !bytes.subarray(0, 8).equals(kSignature)) throw new Error("not a PNG");
  let width = 0, height = 0, type = -1, palette = null;
  const data = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const name = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (name === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || body[12] !== 0) throw new Error("only 8-bit, non-interlaced PNGs");
    } else if (name === "PLTE") {
      palette = body;
    } else if (name === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[type];
  if (!channels || (type === 3 && !palette)) throw new Error(`PNG colour type ${type} unread`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? rows[(y - 1) * stride + x - channels] : 0;
      const predicted = [0, left, up, (left + up) >> 1, Paeth(left, up, upLeft)][filter];
      if (predicted === undefined) throw new Error(`PNG filter ${filter} unknown`);
      rows[y * stride + x] = (source[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    if (type === 3) {
      palette.copy(rgba, i * 4, rows[i] * 3, rows[i] * 3 + 3);
      rgba[i * 4 + 3] = 255;
    } else {
      rows.copy(rgba, i * 4, i * channels, i * channels + 3);
      rgba[i * 4 + 3] = type === 6 ? rows[i * channels + 3] : 255;
    }
  }
  return { width, height, rgba };
}

// How many pixels of two decoded images differ (all of them when the sizes differ), leaving
// out those inside the rectangle except ({ left, top, right, bottom }, edges included).
export function DifferentPixels(a, b, except = null) {
  if (a.width !== b.width || a.height !== b.height) return Math.max(a.width * a.height, 1);
  let count = 0;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (except && x >= except.left && x <= except.right && y >= except.top &&
          y <= except.bottom) {
        continue;
      }
      const i = (y * a.width + x) * 4;
      if (a.rgba.readUInt32BE(i) !== b.rgba.readUInt32BE(i)) ++count;
    }
  }
  return count;
}
