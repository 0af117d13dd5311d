// How a built-in model's file is placed in a vehicle's frame: scaled per axis so that its
// authored bounding box (x length, y height, z width) takes the real size at the scale, turned
// from y up to z up, centred, set on the rails by half its height less 0.015, and turned round
// when it was built facing backwards.
import { Box3, Matrix4, Vector3 } from 'three';

import { builtinModel, builtinModelSize } from './vehicleLook';

/** The model's lift above its centre is half its height less this, in scene units. */
const SINK = 0.015;

export function modelPlacement(authored: Box3, model: unknown, scale: unknown): Matrix4 {
  const info = builtinModel(model);
  const [length, width, height] = builtinModelSize(info.id, scale);
  const size = authored.getSize(new Vector3());
  const scaled = new Matrix4().makeScale(size.x > 0 ? length / size.x : 1, size.y > 0 ? height / size.y : 1, size.z > 0 ? width / size.z : 1);
  const upright = new Matrix4().makeRotationX(Math.PI / 2).multiply(scaled);
  const centre = authored.clone().applyMatrix4(upright).getCenter(new Vector3());
  const placed = new Matrix4().makeTranslation(-centre.x, -centre.y, -centre.z + height / 2 - SINK).multiply(upright);
  return info.backwards ? new Matrix4().makeRotationZ(Math.PI).multiply(placed) : placed;
}
